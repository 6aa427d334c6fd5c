#pragma once
#include <string_view>

#include "platform/forms.h"

namespace velk {

// One line of the install's record, `more` right after `text`; nothing
// where the run has no record. No string is joined for it, which keeps the
// record's share of Setup.exe small.
void tell(Forms& form, std::string_view text, std::string_view more = {});
// The line and the system's error of the last call that failed
// (InstallRecord::lineWithError).
void tellWithError(Forms& form, std::string_view text);

}  // namespace velk
