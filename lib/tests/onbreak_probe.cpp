// Test program for Ctrl-Break: registers a break function with onbreak (argument "end": the
// function asks to end the program, "go": to go on, "null": no function, "none": onbreak is
// not called), sends itself SIGINT, makes one DOS call and ends with status 3. Every step is
// written unbuffered, so that what an abrupt end cut off shows.
#include "lib/dosfn.h"
#include "lib/dosrt.h"

#include "dos/dos_services.h"

#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool end_on_break = false;

void say(const char* line) {
    const ssize_t written = write(1, line, std::strlen(line));
    (void)written;
}

int16_t break_function() {
    say("called\n");
    return end_on_break ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "none";
    end_on_break = mode == "end";
    dos::Machine m;
    dos::install_dos(m);
    if (mode != "none") {
        onbreak(m, mode == "null" ? nullptr : break_function);
    }
    say("before\n");
    std::raise(SIGINT);
    say("raised\n");
    getdriveletter(m);
    say("after\n");
    return 3;
}
