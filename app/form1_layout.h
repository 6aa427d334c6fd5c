#pragma once
#include <string_view>

#include "platform/form_layout.h"

namespace velk {

// Title of every message box that has none of its own.
// Internal to each file: as an inline variable it left the whole-program
// link of Setup.exe an empty section to warn about.
constexpr std::string_view kApplicationTitle = "Setup";

extern const FormLayout kForm1;

// Initial text of the folder box, a build setting.
extern const std::string_view kInitialFolder;

const ControlLayout& layoutOf(ControlId id);

}  // namespace velk
