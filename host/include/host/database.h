// The host's database services: objects and their ids, opening and closing, extended data,
// block references, result-buffer lists and registered applications.
#pragma once

#include "host/db_database.h"
#include "host/db_object.h"
#include "host/object_id.h"
#include "host/object_id_array.h"
#include "host/result_buffer.h"
#include "host/services.h"
#include "host/status.h"
