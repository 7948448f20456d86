/*
 * Switches the class marker between export, inside the library build, and import elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(ZNCG_LIBRARY)
#define ZNCG_EXPORT Q_DECL_EXPORT
#else
#define ZNCG_EXPORT Q_DECL_IMPORT
#endif
