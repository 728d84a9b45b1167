/* The records that cross the boundary of the operator library KXVeltaUser and
 * of the user manager KxUserMgr: the operator, the database link and the
 * application. Texts are zero-terminated Windows-1250, zero-padded; a field
 * always holds its terminating zero. Integers are little-endian.
 *
 * Plain C, so that a host or a user manager written in any language can
 * include it. */
#ifndef KXVELTAUSER_REC_H
#define KXVELTAUSER_REC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The operator (408 bytes). */
typedef struct TUserRec {
    int32_t Rezerwa;      /* not interpreted by the library (written as 0) */
    char Login[32];
    char Password[32];
    char Imie[64];
    char Nazwisko[256];
    int32_t IsAdmin;      /* 1 = server administrator */
    int32_t IsActive;     /* 1 = active operator */
    char Data[12];        /* the record's date, passed through unchanged */
} TUserRec;

/* Application types of links and applications. */
enum {
    KXU_APL_VARSA = 1,  /* the map module */
    KXU_APL_MARVIK = 2,
    KXU_APL_KALNOR = 3,
    KXU_APL_VELTA = 4,  /* this system */
    KXU_APL_SORVIN = 5
};

/* A database link (1068 bytes). */
typedef struct TLinkRec {
    int32_t Rozmiar;      /* always 1068 */
    char Nazwa[32];
    char Lacze[1024];     /* "Provider=...;Persist Security Info=True;Data Source=...;Initial Catalog=...;" */
    int32_t TypAplikacji;
    int32_t Domyslne;     /* non-zero = the operator's default link of its type */
} TLinkRec;

/* An application known to the user manager (264 bytes). */
typedef struct TAppRec {
    int32_t Rezerwa;
    int32_t TypAplikacji;
    char SciezkaKonfiguracji[256];
} TAppRec;

#define KXU_ROZMIAR_LINKREC 1068

#ifdef __cplusplus
}
#define KXU_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define KXU_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

KXU_STATIC_ASSERT(sizeof(TUserRec) == 408, "TUserRec: 408 bytes");
KXU_STATIC_ASSERT(offsetof(TUserRec, IsAdmin) == 388, "TUserRec: IsAdmin at 388");
KXU_STATIC_ASSERT(offsetof(TUserRec, Data) == 396, "TUserRec: Data at 396");
KXU_STATIC_ASSERT(sizeof(TLinkRec) == KXU_ROZMIAR_LINKREC, "TLinkRec: 1068 bytes");
KXU_STATIC_ASSERT(offsetof(TLinkRec, TypAplikacji) == 1060, "TLinkRec: type at 1060");
KXU_STATIC_ASSERT(sizeof(TAppRec) == 264, "TAppRec: 264 bytes");

#undef KXU_STATIC_ASSERT

/* Entry points of the user manager KxUserMgr (see outside/KxUserMgr.cpp). */
typedef int32_t (*TKXUMLogin)(int32_t typAplikacji, TUserRec *operator_, TAppRec **aplikacje,
                              int32_t *liczbaAplikacji, TLinkRec **lacza, int32_t *liczbaLaczy,
                              char **komunikat);
typedef int32_t (*TKXUMAPILogin)(int32_t typAplikacji, const char *login, const char *haslo,
                                 TUserRec *operator_, TAppRec **aplikacje,
                                 int32_t *liczbaAplikacji, TLinkRec **lacza,
                                 int32_t *liczbaLaczy, char **komunikat);
typedef int32_t (*TKXUMGetUser)(const char *login, TUserRec *operator_, TAppRec **aplikacje,
                                int32_t *liczbaAplikacji, TLinkRec **lacza, int32_t *liczbaLaczy,
                                char **komunikat);
typedef int32_t (*TKXUMCreateOrUpdateUser)(const TUserRec *operator_, int32_t zarezerwowany,
                                           int32_t *nieczytany, const TLinkRec *lacze,
                                           int32_t zLaczem, char **komunikat);
typedef void (*TKXUMFree)(void *wskaznik);
/* 1 when the operator has a link of that name for the application type. */
typedef int32_t (*TKXUMIsLink4AppUser)(const char *login, const char *nazwaLacza,
                                       int32_t typAplikacji);

#endif
