#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/input_messages.h"
#include "platform/win32/utf.h"

namespace velk::win32 {

// A box with the text and one OK button, no icon, modal to its owner.
// Returns once the user has dismissed it; false when it could not show.
//
// Owned by the window, so the window takes no input while the box shows.
// The install does not look at the queue while it runs, so what the user
// pressed or clicked meanwhile waits there and would act on the box the
// moment it shows (an Escape during a long copy closing the box of a
// completed install unseen): it goes first, and only what comes after the
// box appears acts on it.
// Inline: its one caller only passes its arguments on.
[[nodiscard]] inline bool showMessageBox(HWND owner, std::string_view prompt, std::string_view title) {
    MSG queued;
    for (const auto& range : inputRanges())
        while (PeekMessageW(&queued, nullptr, range[0], range[1], PM_REMOVE)) {
        }
    const std::wstring widePrompt = wideFromUtf8(prompt);
    const std::wstring wideTitle = wideFromUtf8(title);
    return MessageBoxW(owner, widePrompt.c_str(), wideTitle.c_str(), MB_OK) != 0;
}

}  // namespace velk::win32
