/*
 * Marks symbols as exported while the library is built, imported elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(ZNUIUTILITY_LIBRARY)
#define ZNUIUTILITY_EXPORT Q_DECL_EXPORT
#else
#define ZNUIUTILITY_EXPORT Q_DECL_IMPORT
#endif
