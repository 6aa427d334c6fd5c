// Ways of copying one open file onto another on Windows, timed against each
// other in alternating rounds (each copy flushed to disk, as the program's is):
// plain ReadFile/WriteFile with several buffer sizes, unbuffered writes, and
// overlapped reads and writes on two buffers.
//
//   win32_copy_bench SOURCE TARGET_FOLDER ROUNDS
//
// prints one line per way: its name and the median of its rounds in ms.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Milliseconds from an arbitrary starting point, so only the difference of two calls means
// anything.
double now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

HANDLE openSource(const std::wstring& path, DWORD flags) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
}

// Opened without sharing, so nothing else can open the target while it is being written. An
// existing file is emptied.
HANDLE createTarget(const std::wstring& path, DWORD flags) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// A failed open or allocation only clears ok: the loop and the flush are then skipped, and the one
// cleanup at the end serves success and failure alike.
bool plainCopy(const std::wstring& from, const std::wstring& to, DWORD chunk) {
    HANDLE in = openSource(from, FILE_FLAG_SEQUENTIAL_SCAN);
    HANDLE out = createTarget(to, 0);
    void* buffer = VirtualAlloc(nullptr, chunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && buffer;
    for (DWORD got = 0; ok;) {
        ok = ReadFile(in, buffer, chunk, &got, nullptr);
        // At the end of the file a synchronous read succeeds with 0 bytes, so ok stays true here.
        if (!ok || got == 0) break;
        DWORD put = 0;
        ok = WriteFile(out, buffer, got, &put, nullptr) && put == got;
    }
    // Part of the timed work: without it a way could look fast by leaving its data in the system's
    // cache.
    ok = ok && FlushFileBuffers(out);
    VirtualFree(buffer, 0, MEM_RELEASE);
    CloseHandle(in);
    CloseHandle(out);
    return ok;
}

// Unbuffered writes must be whole sectors from aligned memory: the last one
// is padded and the file cut back to its length afterwards.
bool unbufferedCopy(const std::wstring& from, const std::wstring& to, DWORD chunk) {
    HANDLE in = openSource(from, FILE_FLAG_SEQUENTIAL_SCAN);
    HANDLE out = createTarget(to, FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH);
    void* buffer = VirtualAlloc(nullptr, chunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && buffer;
    LONGLONG length = 0;
    for (DWORD got = 0; ok;) {
        ok = ReadFile(in, buffer, chunk, &got, nullptr);
        if (!ok || got == 0) break;
        length += got;
        // Rounded up to a multiple of 4096: a last read of 5000 bytes goes out as 8192. The chunk
        // must itself be such a multiple, or the padding would run past the buffer, and only the
        // last read may come up short.
        const DWORD padded = (got + 4095) & ~4095u;
        DWORD put = 0;
        ok = WriteFile(out, buffer, padded, &put, nullptr) && put == padded;
    }
    LARGE_INTEGER end;
    end.QuadPart = length;
    ok = ok && SetFilePointerEx(out, end, nullptr, FILE_BEGIN) && SetEndOfFile(out) && FlushFileBuffers(out);
    VirtualFree(buffer, 0, MEM_RELEASE);
    CloseHandle(in);
    CloseHandle(out);
    return ok;
}

// Reads the next chunk while the last one is being written.
bool overlappedCopy(const std::wstring& from, const std::wstring& to, DWORD chunk) {
    HANDLE in = openSource(from, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OVERLAPPED);
    HANDLE out = createTarget(to, FILE_FLAG_OVERLAPPED);
    // While one buffer is being written, the other is being filled.
    char* buffers[2] = {static_cast<char*>(VirtualAlloc(nullptr, chunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)),
                        static_cast<char*>(VirtualAlloc(nullptr, chunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))};
    bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && buffers[0] && buffers[1];
    OVERLAPPED reading{}, writing{};
    // One event for each direction, so that waiting for the read is not ended by the write. Both
    // are manual-reset, hence the ResetEvent before each request.
    reading.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writing.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LONGLONG readAt = 0, writeAt = 0;
    bool writePending = false;
    int current = 0;
    // Reads at readAt, which the loop must therefore have moved on before it asks for the next
    // chunk.
    auto startRead = [&](int which) {
        // An overlapped request carries its own file position, in two 32-bit halves: at 5 GiB the
        // high half is 1 and the low half is 1 GiB.
        reading.Offset = static_cast<DWORD>(readAt);
        reading.OffsetHigh = static_cast<DWORD>(readAt >> 32);
        ResetEvent(reading.hEvent);
        return ReadFile(in, buffers[which], chunk, nullptr, &reading) || GetLastError() == ERROR_IO_PENDING ||
               GetLastError() == ERROR_HANDLE_EOF;
    };
    ok = ok && startRead(current);
    // Each turn waits for the read into the current buffer, then for the write of the other one,
    // and only then starts a new write and a new read. With buffers 0 and 1: the first turn writes
    // 0 and reads into 1; the second waits for both, writes 1 and reads into 0, which is free
    // again by then.
    while (ok) {
        DWORD got = 0;
        if (!GetOverlappedResult(in, &reading, &got, TRUE)) {
            if (GetLastError() != ERROR_HANDLE_EOF) ok = false;
            got = 0;
        }
        // The earlier write has to be over before its OVERLAPPED is filled in again and before its
        // buffer takes the next read.
        if (writePending) {
            DWORD put = 0;
            ok = ok && GetOverlappedResult(out, &writing, &put, TRUE);
            writePending = false;
        }
        // Zero bytes mean the end of the file, and ok is still true then.
        if (!ok || got == 0) break;
        readAt += got;
        writing.Offset = static_cast<DWORD>(writeAt);
        writing.OffsetHigh = static_cast<DWORD>(writeAt >> 32);
        ResetEvent(writing.hEvent);
        // A write that finishes at once and one that is still pending are treated alike: the
        // result of either is collected later.
        ok = WriteFile(out, buffers[current], got, nullptr, &writing) || GetLastError() == ERROR_IO_PENDING;
        writePending = ok;
        writeAt += got;
        current = 1 - current;
        ok = ok && startRead(current);
    }
    // Reached with a write outstanding when the read after it could not be started. The system
    // still uses the buffer and the OVERLAPPED, so they must outlive the write. The wait stands
    // before ok in the condition so that it runs even when ok is already false.
    if (writePending) {
        DWORD put = 0;
        ok = GetOverlappedResult(out, &writing, &put, TRUE) && ok;
    }
    ok = ok && FlushFileBuffers(out);
    CloseHandle(reading.hEvent);
    CloseHandle(writing.hEvent);
    VirtualFree(buffers[0], 0, MEM_RELEASE);
    VirtualFree(buffers[1], 0, MEM_RELEASE);
    CloseHandle(in);
    CloseHandle(out);
    return ok;
}

// One contestant: its copy function, the buffer size in bytes, and one time in milliseconds for
// each round.
struct Way {
    const char* name;
    bool (*copy)(const std::wstring&, const std::wstring&, DWORD);
    DWORD chunk;
    std::vector<double> times;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: win32_copy_bench SOURCE TARGET_FOLDER ROUNDS\n");
        return 2;
    }
    const std::wstring source = argv[1];
    const std::wstring target = std::wstring(argv[2]) + L"\\copy.bin";
    const int rounds = _wtoi(argv[3]);
    std::vector<Way> ways = {
        {"read/write 64 KiB", plainCopy, 64u << 10, {}},    {"read/write 256 KiB", plainCopy, 256u << 10, {}},
        {"read/write 1 MiB", plainCopy, 1u << 20, {}},      {"read/write 4 MiB", plainCopy, 4u << 20, {}},
        {"read/write 16 MiB", plainCopy, 16u << 20, {}},    {"unbuffered 1 MiB", unbufferedCopy, 1u << 20, {}},
        {"unbuffered 4 MiB", unbufferedCopy, 4u << 20, {}}, {"overlapped 1 MiB", overlappedCopy, 1u << 20, {}},
        {"overlapped 4 MiB", overlappedCopy, 4u << 20, {}},
    };
    for (int round = 0; round < rounds; ++round) {
        // Every way runs once a round, so a disk that slows down or speeds up over time affects
        // them all alike.
        for (Way& way : ways) {
            // Done before the clock starts, so that each way creates a new file and none is
            // charged for removing the last one. In the first round there may be nothing to
            // delete, which does no harm.
            DeleteFileW(target.c_str());
            const double start = now();
            if (!way.copy(source, target, way.chunk)) {
                std::fprintf(stderr, "%s failed: %lu\n", way.name, GetLastError());
                return 1;
            }
            way.times.push_back(now() - start);
        }
    }
    DeleteFileW(target.c_str());
    for (Way& way : ways) {
        std::sort(way.times.begin(), way.times.end());
        // The middle of the sorted times: index 2 of 5 rounds. With an even number it is the upper
        // of the middle two, index 2 of 4.
        std::printf("%-20s %8.1f ms\n", way.name, way.times[way.times.size() / 2]);
    }
    return 0;
}
