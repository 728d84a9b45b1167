#pragma once
// The kinds of object a row belongs to (obiekt_rodzaj, rodzaj_obiekt; a
// remark's rodzaj), declared here once for the program; sql/0006_object_kinds.sql
// declares them once for the server (a function per kind, rodzaj_* as the
// constant's name in snake case: kRodzajDzialka is public.rodzaj_dzialka()),
// and tests/sql/test_object_kinds.cpp holds the two together. SQL the
// program sends names a kind by the server's function, a value it binds or
// passes by the constant. The numbers are those the rows keep: never changed.

namespace platform::db {

inline constexpr int kRodzajNieruchomosc = 0;
inline constexpr int kRodzajDzialka = 1;
inline constexpr int kRodzajPodmiot = 4;
inline constexpr int kRodzajWycena = 5;
inline constexpr int kRodzajZmiana = 7;
// The book value of a parcel (the parcel's key).
inline constexpr int kRodzajWartoscKsiegowa = 8;
// A clerk's remark on a parcel (0 and 1 are the land register's).
inline constexpr int kRodzajUwagaDzialki = 10;
inline constexpr int kRodzajDzierzawa = 100;
// A person of any kind (a remark's rodzaj).
inline constexpr int kRodzajOsoba = 236;
// In an update run's buffers: the object is the register's parcel.
inline constexpr int kRodzajDzialkaRejestru = -1;

} // namespace platform::db
