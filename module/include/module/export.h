// The module's exports. Exactly five names leave the module: oxrxEntryPoint and
// oxrxGetApiVersion (plain C names) and OxDbEntityHyperlinkPE::desc, ::isA and ::rxInit.
// Everything else is hidden.
#pragma once

#if defined(_WIN32)
#  if defined(OXHL_BUILDING_MODULE)
#    define OXHL_EXPORT __declspec(dllexport)
#  else
#    define OXHL_EXPORT
#  endif
#else
#  define OXHL_EXPORT __attribute__((visibility("default")))
#endif
