// The status control's annotation as Setup.exe makes it, caught by stand-in
// annotation services: LiveSetting, Polite, on the control's client object.
// Wine's own services answer the call E_NOTIMPL (wine 8), so what counts is
// the call, checked against the values Microsoft's headers
// give (uiautomationclient.h, uiautomationcore.h). Then the system's own
// services, which Setup.exe asks for, must be there to take it. Exit status 0
// when all holds; each failure on a line of its own.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/live_region.h"

namespace {

int failures = 0;

void check(bool holds, const char* what) {
    if (holds) return;
    std::printf("FAILED: %s\n", what);
    ++failures;
}

constexpr GUID kLiveSetting{0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};

struct Annotation {
    int calls = 0;
    HWND window = nullptr;
    DWORD object = 0;
    DWORD child = 0;
    GUID property{};
    VARTYPE type = VT_EMPTY;
    LONG value = 0;
};

// COM interfaces have no virtual destructor; this one lives on the stack.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class StandInServices final : public IAccPropServices {
public:
    Annotation seen;

    HRESULT WINAPI SetHwndProp(HWND window, DWORD object, DWORD child, MSAAPROPID property, VARIANT value) override {
        ++seen.calls;
        seen = {seen.calls, window, object, child, property, value.vt, value.lVal};
        return S_OK;
    }

    HRESULT WINAPI QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return 1; }
    ULONG WINAPI Release() override { return 1; }
    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return unexpected(); }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return unexpected();
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return unexpected(); }
    HRESULT WINAPI SetHwndPropStr(HWND, DWORD, DWORD, MSAAPROPID, LPCWSTR) override { return unexpected(); }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return unexpected();
    }
    HRESULT WINAPI ClearHwndProps(HWND, DWORD, DWORD, const MSAAPROPID*, int) override { return unexpected(); }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return unexpected(); }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
        return unexpected();
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return unexpected(); }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return unexpected(); }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return unexpected();
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return unexpected(); }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return unexpected(); }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return unexpected(); }

private:
    HRESULT unexpected() {
        check(false, "an annotation other than SetHwndProp was asked for");
        return E_NOTIMPL;
    }
};
#pragma GCC diagnostic pop

}  // namespace

int wmain() {
    // Run without a display: any handle does for the stand-in, which only notes it.
    HWND control = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));

    StandInServices standIn;
    velk::win32::markPoliteLiveRegion(standIn, control);
    const Annotation& seen = standIn.seen;
    check(seen.calls == 1, "not annotated exactly once");
    check(seen.window == control, "another window annotated");
    check(seen.object == static_cast<DWORD>(OBJID_CLIENT), "not the control's client object");
    check(seen.child == CHILDID_SELF, "a child of the control annotated, not the control");
    check(std::memcmp(&seen.property, &kLiveSetting, sizeof kLiveSetting) == 0, "not the LiveSetting property");
    check(seen.type == VT_I4, "the value is not a 4-byte integer");
    check(seen.value == 1, "the value is not Polite (1)");

    IAccPropServices* services = velk::win32::annotationServices();
    check(services != nullptr, "the system's annotation services could not be had");
    if (services != nullptr) {
        VARIANT polite{};
        polite.vt = VT_I4;
        polite.lVal = 1;
        const HRESULT taken = services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                    kLiveSetting, polite);
        std::printf("the system's services answered the annotation with 0x%08lx\n", static_cast<unsigned long>(taken));
    }
    std::printf(failures == 0 ? "passed\n" : "%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
