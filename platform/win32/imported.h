#pragma once
#include <windows.h>
#include <winternl.h>

#include <cstdlib>

// The system's functions that mingw-w64's headers declare without
// dllimport, declared again with it, so that each call goes through the
// import address table. Without it the call goes to the import library's
// jump stub, whose address Setup.exe's link (setup.ld) leaves without a base
// relocation: loaded anywhere but at its preferred base, as Windows loads a
// program that allows address space randomisation, it would jump astray.
// The finish step refuses an image that refers to the import address table
// without a relocation (finish_setup_exe.py).
extern "C" {
__declspec(dllimport) void* __cdecl malloc(std::size_t size);
__declspec(dllimport) void __cdecl free(void* block);
__declspec(dllimport) [[noreturn]] void __cdecl abort();

__declspec(dllimport) NTSTATUS NTAPI
    NtCreateFile(PHANDLE FileHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                 PIO_STATUS_BLOCK IoStatusBlock, PLARGE_INTEGER AllocationSize, ULONG FileAttributes, ULONG ShareAccess,
                 ULONG CreateDisposition, ULONG CreateOptions, PVOID EaBuffer, ULONG EaLength);
__declspec(dllimport) NTSTATUS NTAPI
    NtQueryObject(HANDLE Handle, OBJECT_INFORMATION_CLASS ObjectInformationClass, PVOID ObjectInformation,
                  ULONG ObjectInformationLength, PULONG ReturnLength);
__declspec(dllimport) ULONG NTAPI RtlNtStatusToDosError(NTSTATUS Status);
}
