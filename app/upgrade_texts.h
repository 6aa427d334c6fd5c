#pragma once
#include <string>
#include <string_view>

#include "build_settings.h"

namespace velk {

// Every text the user sees, in one place: the window, its controls, the
// status line and the message boxes.

// A text as its pointer and length, each a constant of the code: a view
// passed on as it is gets copied from memory, which costs Setup.exe code
// and a relocation more at each use.
constexpr std::string_view spelled(const std::string_view& text) {
    return {text.data(), text.size()};
}

inline constexpr std::string_view kWindowCaption = "Upgrade Velk";
inline constexpr std::string_view kIntroduction =
    "This is a very stripped down install program to keep the size minimal. If you don't "
    "intend to upgrade from Velk 3.0 (nonbeta) or later, press Cancel now. Upgrades from "
    "Quillomb and older versions of Velk are not supported any more.";
inline constexpr std::string_view kFolderPrompt =
    "Please enter the name of the folder in which Velk 3.x is installed. Velk 4 beta 1 "
    "will be installed into the same place.";
// '&' marks a button's access key.
inline constexpr std::string_view kCancelButton = "<<  &Cancel";
inline constexpr std::string_view kInstallButton = "&Install    >>";
inline constexpr std::string_view kReady = "Ready to begin";

inline constexpr std::string_view kGathering0 = "Gathering Information... 0%";
inline constexpr std::string_view kGathering20 = "Gathering Information... 20%";
inline constexpr std::string_view kRemoving40 = "Removing Old Files... 40%";
inline constexpr std::string_view kProcessing60 = "Processing Information... 60%";
inline constexpr std::string_view kCopying80 = "Copying Files...  80%";
inline constexpr std::string_view kDone100 = "Done!  100%";

// Internal to each file, these two: as inline variables they left the
// whole-program link of Setup.exe an empty section to warn about.
constexpr std::string_view kApplicationTitle = "Setup";  // of every box that has no title of its own
constexpr std::string_view kAborted = "Installation Aborted.";

inline constexpr std::string_view kCopyFailureTitle = "Error";
inline constexpr std::string_view kCompleted = "Installation completed!";
inline constexpr std::string_view kFolderError = "The folder or file does not exist! Please reenter.";
inline constexpr std::string_view kReenter = "Please reenter the folder name(s).";

// The address is a build setting, joined in at compile time.
inline constexpr std::string_view kCopyFailure =
    "Either file \"velk.exe\" doesn't exist, or an error occured. Please check for the file named here and if "
    "it's there, e-mail " VELK_CONTACT_EMAIL " with a bug report.";

}  // namespace velk
