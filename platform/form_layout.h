#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/units.h"

namespace velk {

// The window's controls, from the top of the window down. A layout table
// holds one row for each, at its id's index (see rowsAtTheirIndex).
enum class ControlId { Label2, Label4, Text1, Command2, Command1, Label3 };

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlId::Label3) + 1;

constexpr std::size_t indexOf(ControlId id) {
    return static_cast<std::size_t>(id);
}

enum class ControlKind { Label, TextBox, CommandButton };

struct ControlLayout {
    ControlId id;
    std::string_view name;
    ControlKind kind;
    Twip left, top, width, height;  // client twips
    std::string_view text;          // '&' marks a button's access key
    int tabIndex;
};

struct Rect {
    Twip left, top, width, height;
};

// A window as data: what a backend builds its native window from.
struct FormLayout {
    std::string_view caption;
    Rect client;     // screen twips when created; frame and caption lie outside
    bool minButton;  // the window manager offers to minimise it
    bool maxButton;  // ... and to maximise it
    Colour backColour;
    Colour labelForeColour;  // labels: transparent, no border, left-aligned, word wrap
    ControlId defaultButton;
    ControlId cancelButton;
    ControlId firstFocus;  // when the window first shows
    // The label that names a control for screen readers.
    ControlId namingLabel;
    ControlId namedControl;
    // The label whose changes screen readers announce as they happen.
    ControlId statusLine;
    std::array<ControlLayout, kControlCount> controls;  // one for each ControlId, at its index

    constexpr const ControlLayout& control(ControlId id) const { return controls[indexOf(id)]; }
};

// What every layout table is checked for when it is compiled: a row missing,
// or one out of place, would give a backend another control than it asks for.
constexpr bool rowsAtTheirIndex(const FormLayout& layout) {
    for (std::size_t i = 0; i < kControlCount; ++i)
        if (indexOf(layout.controls[i].id) != i || layout.controls[i].name.empty()) return false;
    return true;
}

}  // namespace velk
