// Microsoft's guidance for live regions in Win32 controls: the control
// carries LiveSetting through IAccPropServices, and each change raises
// EVENT_OBJECT_LIVEREGIONCHANGED (form1_forms.cpp: Win32Forms::setCaption).
// Windows 8 and later read the annotation; older ones hold it unread.
#include "platform/win32/live_region.h"

namespace velk::win32 {
namespace {

// LiveSetting's GUID and value are UI Automation's, which
// mingw-w64's headers lack (uiautomationclient.h: LiveSetting_Property_GUID;
// uiautomationcore.h: LiveSetting, Polite = 1).
// The value goes with them, a constant VARIANT: built on the stack it took
// Setup.exe more code than the copy that the call makes anyway.
struct AnnotationIds {
    GUID services;       // CLSID_AccPropServices
    GUID servicesIface;  // IID_IAccPropServices
    GUID liveSetting;    // LiveSetting_Property_GUID
    VARIANT polite;
};
constexpr LONG kPolite = 1;
constexpr AnnotationIds kIds{
    {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}},
    {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}},
    {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}},
    {{{VT_I4, 0, 0, 0, {.lVal = kPolite}}}},
};

// Out of line, and read through a register: one relocation for all of them.
[[gnu::noinline]] const AnnotationIds* ids() {
    const AnnotationIds* block = &kIds;
    asm("" : "+r"(block));
    return block;
}

}  // namespace

void markPoliteLiveRegion(IAccPropServices& services, HWND control) {
    const AnnotationIds* block = ids();
    // Unmarked, the control still raises its changes: nothing more to do.
    static_cast<void>(services.SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, block->liveSetting,
                                           block->polite));
}

IAccPropServices* annotationServices() {
    // S_FALSE, COM already set up on this thread, is as good.
    if (FAILED(CoInitialize(nullptr))) return nullptr;
    const AnnotationIds* block = ids();
    void* services = nullptr;
    if (FAILED(CoCreateInstance(block->services, nullptr, CLSCTX_INPROC_SERVER, block->servicesIface, &services)))
        return nullptr;
    return static_cast<IAccPropServices*>(services);
}

}  // namespace velk::win32
