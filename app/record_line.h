#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/install_record.h"

namespace velk {

// The parts one after the other.
std::string joined(std::initializer_list<std::string_view> parts);

// One line of the install's record; nothing where the run has no record.
void recordLine(InstallRecord* record, std::initializer_list<std::string_view> parts);

// The number in decimal digits.
std::string decimal(unsigned value);

}  // namespace velk
