#include "app/form1_layout.h"
#include "platform/start.h"

// The program hands itself to the window system and does nothing else.
int main(int argc, char** argv) {
    return velk::startForms(argc, argv, velk::kForm1);
}
