#pragma once
// The workspace commands of the page.

#include "lib/workspace/document_writes.h"
#include "lib/workspace/file_commands.h"
#include "lib/workspace/folder_listing.h"
#include "lib/workspace/process_commands.h"
