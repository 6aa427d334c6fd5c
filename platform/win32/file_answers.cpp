/*
 * Compares file ids and names, and searches a list of NUL-ended texts with the same caseless name
 * comparison.
 */
#include "platform/win32/file_answers.h"

namespace velk::win32 {

bool sameFile(const FileId& one, const FileId& other) {
    bool known = false;
    for (unsigned i = 0; i < sizeof one.id.Identifier; ++i) {
        if (one.id.Identifier[i] != other.id.Identifier[i]) return false;
        // Bytes that get here are equal in both ids, so looking at one side is enough.
        known = known || one.id.Identifier[i] != 0;
    }
    return known && one.volumeSerialNumber == other.volumeSerialNumber;
}

bool sameText(std::wstring_view one, std::wstring_view other) {
    return CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(), static_cast<int>(other.size()),
                                TRUE) == CSTR_EQUAL;
}

bool listsPath(std::wstring_view list, std::wstring_view path) {
    const wchar_t* const end = list.data() + list.size();
    for (const wchar_t* entry = list.data(); entry < end;) {
        const wchar_t* stop = entry;
        while (stop < end && *stop) ++stop;
        const wchar_t* text = entry + (*entry == L'!');
        // An empty target, or a lone "!", leaves stop equal to text and never matches.
        if (stop > text && sameText({text, static_cast<std::size_t>(stop - text)}, path)) return true;
        entry = stop + 1;
    }
    return false;
}

}  // namespace velk::win32
