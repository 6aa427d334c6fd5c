#include "app/form1_events.h"

namespace velk {

// Width first, then height; each change paints the window through Resize,
// so the bands are in place before the window first shows.
void Form1_Load(Forms& form) {
    form.setWidth(form.screenWidth());
    form.setHeight(form.screenHeight());
}

}  // namespace velk
