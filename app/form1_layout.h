#pragma once
#include <string_view>

#include "platform/form_layout.h"

namespace velk {

extern const FormLayout kForm1;

// Initial text of the folder box, a build setting.
extern const std::string_view kInitialFolder;

const ControlLayout& layoutOf(ControlId id);

}  // namespace velk
