/*
 * Turns what runAllTests returns into the exit code: 0 stays 0, anything else becomes 1.
 */
#include "tests/win32/fs/check.h"

int main() {
    return velk::wintest::runAllTests() == 0 ? 0 : 1;
}
