// The one application object; winui's WinMain hands the process to it.
#include "app/bench_application.h"

BenchApplication benchApplication;
