/*
 * Lets main hand startForms the one layout table that form1_layout.cpp defines.
 */
#pragma once
#include "platform/form_layout.h"

namespace velk {

extern const FormLayout kForm1;

}  // namespace velk
