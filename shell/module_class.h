// Module-internal: the cache behind OxDbEntityHyperlinkPE::desc().
#pragma once

/// Clears the cached class; unload calls it after deleting the class.
void forgetHyperlinkPEClass();
