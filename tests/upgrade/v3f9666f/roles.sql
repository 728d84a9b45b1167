-- Roles of the database fx3f9666f as version 3f9666f left them; made by make-fixture.
create role fx3f9666f_adm login inherit password 'SCRAM-SHA-256$4096:lKEauhJmnCvlgoWEvbJh8Q==$XNbd1UqaNffNRHyGL3CYajNJTOlr5DAYMa0tD0vz+lk=:2oP23J6uUDIhGd4GH2XkwAppSpS0OWBHIxH+aq6qOZ8=';
create role fx3f9666f_dostep nologin inherit;
create role fx3f9666f_m_adm nologin inherit;
create role fx3f9666f_m_przeglad nologin inherit;
create role fx3f9666f_m_slowniki nologin inherit;
create role fx3f9666f_m_wydruk nologin inherit;
create role fx3f9666f_m_zmiana nologin inherit;
create role fx3f9666f_urz_a login inherit password 'SCRAM-SHA-256$4096:Uc0NTGs6IekZC/kZdRVy4A==$2bAYZKDpUu6lEY303736g9wsFRLeMcdeEVgR82uiGyo=:uIOvugZE+LzZOra5/Bc6Tm4HNQe4ViXBz10bGupAHaA=';
create role fx3f9666f_urz_b login inherit password 'SCRAM-SHA-256$4096:eeA5sv94I+1tvDcz32U1LQ==$2TCqFIvOfr6/3OjYj1Z9EX8NfjTE/KWZ61zXK0Ab6Eg=:ThMpnbqPC32+1tt/fHpnTPN6JtOR0ZiF7I6hLObggpg=';
create role fx3f9666f_urz_c login inherit password 'SCRAM-SHA-256$4096:Mem6fy75Q/dpbwb2bE1pCQ==$QVoiYnX9yW7mYBpgvEiL+yHTxw55F4Q+0jk9sZPuooA=:TCwHl8Isb4Uc1V39EBFaRyD90snpdCEvZm7VT7J+Iio=';
create role fx3f9666f_wlasciciel nologin inherit;
grant fx3f9666f_dostep to fx3f9666f_adm granted by fx3f9666f_wlasciciel;
grant fx3f9666f_dostep to fx3f9666f_urz_a granted by fx3f9666f_wlasciciel;
grant fx3f9666f_dostep to fx3f9666f_urz_b granted by fx3f9666f_wlasciciel;
grant fx3f9666f_dostep to fx3f9666f_urz_c granted by fx3f9666f_wlasciciel;
grant fx3f9666f_dostep to fx3f9666f_wlasciciel with admin option granted by rolvana_admin;
grant fx3f9666f_m_adm to fx3f9666f_adm granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_adm to fx3f9666f_wlasciciel with admin option granted by rolvana_admin;
grant fx3f9666f_m_przeglad to fx3f9666f_adm granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_przeglad to fx3f9666f_urz_a granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_przeglad to fx3f9666f_urz_b granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_przeglad to fx3f9666f_urz_c granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_przeglad to fx3f9666f_wlasciciel with admin option granted by rolvana_admin;
grant fx3f9666f_m_slowniki to fx3f9666f_adm granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_slowniki to fx3f9666f_wlasciciel with admin option granted by rolvana_admin;
grant fx3f9666f_m_wydruk to fx3f9666f_adm granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_wydruk to fx3f9666f_urz_a granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_wydruk to fx3f9666f_urz_b granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_wydruk to fx3f9666f_urz_c granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_wydruk to fx3f9666f_wlasciciel with admin option granted by rolvana_admin;
grant fx3f9666f_m_zmiana to fx3f9666f_adm granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_zmiana to fx3f9666f_urz_a granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_zmiana to fx3f9666f_urz_b granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_zmiana to fx3f9666f_urz_c granted by fx3f9666f_wlasciciel;
grant fx3f9666f_m_zmiana to fx3f9666f_wlasciciel with admin option granted by rolvana_admin;
-- oid 18614 fx3f9666f_adm
-- oid 18397 fx3f9666f_dostep
-- oid 18398 fx3f9666f_m_adm
-- oid 18399 fx3f9666f_m_przeglad
-- oid 18400 fx3f9666f_m_slowniki
-- oid 18401 fx3f9666f_m_wydruk
-- oid 18402 fx3f9666f_m_zmiana
-- oid 18615 fx3f9666f_urz_a
-- oid 18616 fx3f9666f_urz_b
-- oid 18622 fx3f9666f_urz_c
-- oid 18396 fx3f9666f_wlasciciel
