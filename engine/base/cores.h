#pragma once

// How many processors this process may run on: those it is pinned to, if it is pinned, else
// every one the system has; never less than one.
unsigned cores();
