// The host's runtime services: runtime classes, the system registry and its dictionaries,
// protocol extensions, services, the dynamic linker, named heaps and the command line.
#pragma once

#include "host/dynamic_linker.h"
#include "host/heap.h"
#include "host/print.h"
#include "host/rx_class.h"
#include "host/rx_dictionary.h"
#include "host/rx_object.h"
#include "host/rx_service.h"
#include "host/status.h"
