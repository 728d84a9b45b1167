-- Roles of the database fx5b4c12e as version 5b4c12e left them; made by make-fixture.
create role fx5b4c12e_adm login inherit password 'SCRAM-SHA-256$4096:tf98eOmdxzIOxPQXZe9JHQ==$73asFE8Zc4AmAqFYI4DRusW8FBqSQvRvh2ngQ0flkR8=:yFQx3mQuDGHi5vjKV8wRwWLGXu0TzrVIe6Abv6XVyvU=';
create role fx5b4c12e_dostep nologin inherit;
create role fx5b4c12e_m_adm nologin inherit;
create role fx5b4c12e_m_przeglad nologin inherit;
create role fx5b4c12e_m_slowniki nologin inherit;
create role fx5b4c12e_m_wydruk nologin inherit;
create role fx5b4c12e_m_zmiana nologin inherit;
create role fx5b4c12e_urz_a login inherit password 'SCRAM-SHA-256$4096:f1jjMPht4G2zNrJ8GNE8dQ==$MpUcPAoBhH/cribAa/mL9hOr5ftkKqCk14PfwrgzGlw=:8fyGSZTtTQsIy/1JL3OmAPZHu7sTm0vFcH5kNjQ4ejk=';
create role fx5b4c12e_urz_b login inherit password 'SCRAM-SHA-256$4096:+c3aAMMPS4ou5q5Q1qkh0Q==$T5dySPDXuwTOGdkIW+fUliaVs6GLZ+ZhcjQYSKBYYDE=:EVlx2E2ZgEeeFQGIoHXog5C1xJHI+jPCTN6R7MF7vSo=';
create role fx5b4c12e_urz_c login inherit password 'SCRAM-SHA-256$4096:x/vmlIulnYDVS+akZzSObQ==$TS7sLIMRi5Ei9IltlymojW2DMJfRhKZwTWN05TDK5/w=:BpSYjVxdLFLCDRo5ko3ZfRRA+YkNiOMN6bFSPQLRVDM=';
create role fx5b4c12e_wlasciciel nologin inherit;
grant fx5b4c12e_dostep to fx5b4c12e_adm granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_dostep to fx5b4c12e_urz_a granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_dostep to fx5b4c12e_urz_b granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_dostep to fx5b4c12e_urz_c granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_dostep to fx5b4c12e_wlasciciel with admin option granted by rolvana_admin;
grant fx5b4c12e_m_adm to fx5b4c12e_adm granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_adm to fx5b4c12e_wlasciciel with admin option granted by rolvana_admin;
grant fx5b4c12e_m_przeglad to fx5b4c12e_adm granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_przeglad to fx5b4c12e_urz_a granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_przeglad to fx5b4c12e_urz_b granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_przeglad to fx5b4c12e_urz_c granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_przeglad to fx5b4c12e_wlasciciel with admin option granted by rolvana_admin;
grant fx5b4c12e_m_slowniki to fx5b4c12e_adm granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_slowniki to fx5b4c12e_wlasciciel with admin option granted by rolvana_admin;
grant fx5b4c12e_m_wydruk to fx5b4c12e_adm granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_wydruk to fx5b4c12e_urz_a granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_wydruk to fx5b4c12e_urz_b granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_wydruk to fx5b4c12e_urz_c granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_wydruk to fx5b4c12e_wlasciciel with admin option granted by rolvana_admin;
grant fx5b4c12e_m_zmiana to fx5b4c12e_adm granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_zmiana to fx5b4c12e_urz_a granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_zmiana to fx5b4c12e_urz_b granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_zmiana to fx5b4c12e_urz_c granted by fx5b4c12e_wlasciciel;
grant fx5b4c12e_m_zmiana to fx5b4c12e_wlasciciel with admin option granted by rolvana_admin;
-- oid 19058 fx5b4c12e_adm
-- oid 18386 fx5b4c12e_dostep
-- oid 18387 fx5b4c12e_m_adm
-- oid 18388 fx5b4c12e_m_przeglad
-- oid 18389 fx5b4c12e_m_slowniki
-- oid 18390 fx5b4c12e_m_wydruk
-- oid 18391 fx5b4c12e_m_zmiana
-- oid 19059 fx5b4c12e_urz_a
-- oid 19060 fx5b4c12e_urz_b
-- oid 19061 fx5b4c12e_urz_c
-- oid 18385 fx5b4c12e_wlasciciel
