/* The exports of the operator library KXVeltaUser (libKXVeltaUser.so), for
 * hosts that open connections and administer operators themselves.
 *
 * Texts are zero-terminated Windows-1250. A text that an export returns
 * through an out-parameter belongs to the caller, who frees it with KXUFree.
 * A connection handle is an opaque pointer, valid from KXUConnect or
 * KXUNewConnect until KXUDisconnect. The library serves one thread at a time:
 * the thread of the host's application object. */
#ifndef KXVELTAUSER_H
#define KXVELTAUSER_H

#include "operators/KXVeltaUserRec.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void *KXUHandle;

/* 1. */
int32_t KXUGetVersion(void);
/* The new-connection dialog; fills the link record with the link defined.
 * Null when no connection was made (*err says why). */
KXUHandle KXUNewConnect(const TUserRec *user, TLinkRec *link, char **err);
/* Opens a connection through the link; with isAdmin the login must be a
 * server administrator and the user may try other logins in a window. */
KXUHandle KXUConnect(const char *login, const char *password, const TLinkRec *link,
                     int32_t isAdmin, char **err);
/* Always 0; an unknown or already closed handle is left alone and *err says so. */
int32_t KXUDisconnect(KXUHandle handle, char **err);
/* A copy of the last error of the operator functions, or null. */
void KXUGetLastError(KXUHandle handle, char **text);
/* Frees a text the library returned; null is ignored. */
void KXUFree(char *text);

#ifdef __cplusplus
}
#endif

#endif
