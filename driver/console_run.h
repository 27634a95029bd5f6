// The run without arguments: banner, blink.ld read, Test.ld and blink.ld2 written, the
// listing and bits table on the console, then the wait for Enter.
#pragma once

struct RunEnvironment;

int RunConsole(RunEnvironment& env);
