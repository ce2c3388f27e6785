// The one application object; winui's WinMain hands the process to it.
#include "bench_application.h"

BenchApplication benchApplication;
