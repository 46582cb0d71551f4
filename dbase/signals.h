// The signals the table engine owns. Every program that uses the engine (the program, its tools,
// the benchmarks, the test programs) calls installSignalHandlers() first thing in main, before it
// starts a thread, so that the handlers are in place before any table is open:
//   - SIGBUS: the header of every open table is read through a mapped page (the check for another
//     copy's writes costs no system call). Another program that cuts the file to nothing under the
//     map makes that read a SIGBUS; the handler puts a page of zeros in the mapped page's place, the
//     read runs again and the engine raises an error instead of the process ending. Any other SIGBUS
//     goes on to the handler that was there before.
//   - SIGRTMAX - 2: a thread waiting for another copy's lock blocks in the kernel; a timer of that
//     thread sends it this signal so the wait can look at its deadline. The handler does nothing: the
//     signal only ends the blocked call.
// A second call changes nothing. The engine makes the same call itself before it first needs either
// handler, so a program that forgot it (a fuzz target) still works; the handlers are then installed
// while its threads may already run.
#pragma once

namespace dbase {

void installSignalHandlers();

} // namespace dbase
