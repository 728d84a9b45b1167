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

#include "app/ParaParametru.h"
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
/* Reads the operator of the login and checks it against the server: 0 its
 * users-table row exists (then KXUGetLastError names the first check that
 * failed, and the record is filled only when all passed), -1 no row, 1 the
 * library could not work. */
int32_t KXUGetUser(KXUHandle handle, const char *login, TUserRec *user);
/* Creates or updates the operator of the record; login is its login so far
 * (null for a new operator; another login with an operator merges that one
 * into the record's). 0 done, 1 failed or cancelled (KXUGetLastError). */
int32_t KXUCreateOrUpdateUser(KXUHandle handle, const char *login, const TUserRec *user);
/* Deletes the operator, or only deactivates one that register changes name.
 * 0 done, 1 failed or cancelled (KXUGetLastError). */
int32_t KXUDeleteUser(KXUHandle handle, const char *login);
/* The users manager window: the database users of the connection's database
 * beside the operator panel, linked to the operators of the user manager.
 * KXUGetLastError tells when it was cancelled or its last save failed. */
void KXUUsersMgr(KXUHandle handle);
/* The operator login of the main program: the parameter table of
 * ParaParametru.h in, the status word out (0 logged in). */
int32_t ProcOperator(TParaParametru *table);

#ifdef __cplusplus
}
#endif

#endif
