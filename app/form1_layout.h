#pragma once
#include <array>
#include <string_view>

#include "platform/controls.h"
#include "platform/units.h"

namespace velk {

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

struct FormLayout {
    std::string_view caption;
    Rect client;  // screen twips when created; frame and caption lie outside
    bool fixedDialogFrame;
    bool minButton, maxButton;
    Colour backColour;
    Colour labelForeColour;  // labels: transparent, no border, left-aligned, word wrap
    ControlId defaultButton;
    ControlId cancelButton;
    std::array<ControlLayout, 6> controls;  // from the top of the window down
};

extern const FormLayout kForm1;

// Initial text of the folder box, a build setting.
extern const std::string_view kInitialFolder;

const ControlLayout& layoutOf(ControlId id);

}  // namespace velk
