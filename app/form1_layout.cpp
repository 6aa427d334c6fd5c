#include "app/form1_layout.h"

#include "app/upgrade_texts.h"
#include "build_settings.h"

namespace velk {

constexpr FormLayout kForm1 = {
    kWindowCaption,
    {60, 345, 8130, 7815},  // client area: left, top, width, height
    false,                  // minButton
    false,                  // maxButton
    rgb(0, 0, 0),           // back colour
    rgb(255, 255, 255),     // label fore colour
    ControlId::Command1,    // default button
    ControlId::Command2,    // cancel button
    ControlId::Command1,    // first focus: the lowest tab index that takes it
    ControlId::Label4,      // names the folder box
    ControlId::Text1,
    ControlId::Label3,  // the status line: each stage is announced
    {{
        // id, name, kind, left, top, width, height, text, tab index
        {ControlId::Label2, "Label2", ControlKind::Label, 0, 0, 7695, 1095, kIntroduction, 0},
        {ControlId::Label4, "Label4", ControlKind::Label, 0, 1200, 4695, 615, kFolderPrompt, 4},
        {ControlId::Text1, "Text1", ControlKind::TextBox, 4800, 1200, 3135, 375, VELK_INITIAL_FOLDER, 5},
        {ControlId::Command2, "Command2", ControlKind::CommandButton, 0, 1680, 1935, 495, kCancelButton, 2},
        {ControlId::Command1, "Command1", ControlKind::CommandButton, 2040, 1680, 2055, 495, kInstallButton, 1},
        {ControlId::Label3, "Label3", ControlKind::Label, 4680, 1680, 3255, 375, kReady, 3},
    }},
};
static_assert(rowsAtTheirIndex(kForm1), "each control's row stands at its id's index");

}  // namespace velk
