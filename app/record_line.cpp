#include "app/record_line.h"

namespace velk {

void tell(Forms& form, std::string_view text, std::string_view more) {
    if (form.record) form.record->line(text, more);
}

void tellWithError(Forms& form, std::string_view text) {
    if (form.record) form.record->lineWithError(text);
}

}  // namespace velk
