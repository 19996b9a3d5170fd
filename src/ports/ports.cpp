// The ports are interfaces; this file gives their library a source of its own.
#include "ports/login_flow.h"
#include "ports/pacer.h"
#include "ports/progress.h"
#include "ports/prompts.h"
