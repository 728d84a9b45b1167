-- Roles of the database fx16254b3 as version 16254b3 left them; made by make-fixture.
create role fx16254b3_adm login inherit password 'SCRAM-SHA-256$4096:FSjF87fjxnbfh6d7369o7g==$YZoOU6p/gqyGpc3leBT2SNiTt/GW4STeDnQNB8phNI0=:NSpid8FMF4u9SeFxuzC0SRqkxsxxRDavlmGEvEjMEGs=';
create role fx16254b3_dostep nologin inherit;
create role fx16254b3_m_adm nologin inherit;
create role fx16254b3_m_przeglad nologin inherit;
create role fx16254b3_m_slowniki nologin inherit;
create role fx16254b3_m_wydruk nologin inherit;
create role fx16254b3_m_zmiana nologin inherit;
create role fx16254b3_urz_a login inherit password 'SCRAM-SHA-256$4096:+Yp/jcZy9UTlrxtf/b3Vvg==$H59ktSyWv6LyALJiZ4JYy7PRAlf6ygmFKzwQrOl94KQ=:rnU010VnXCyMJp06DRxsQ4bs4GsIz5Mbsaqy6KAjR9s=';
create role fx16254b3_urz_b login inherit password 'SCRAM-SHA-256$4096:gPtK/dr58eKWPoTfkjNVcQ==$O/XkqsCiDW9fR1MJxGPc773GdKF10XWc27rcwAwaKXg=:geFu7uJMUhmU1D25yJvC7Q1105bF12io/kGa0zqVtkI=';
create role fx16254b3_urz_c login inherit password 'SCRAM-SHA-256$4096:pxICyd0nTLFRQ9mUA92RIQ==$m+jhQ4Bv9i3k5f4sMVz3FuuKj/FWXkV6C7U2aGeBKUI=:VuPCbzfVQle9VTKwxO09mh3R4bqlIv5QCaFqsuZPdrs=';
grant fx16254b3_dostep to fx16254b3_adm granted by rolvana_admin;
grant fx16254b3_dostep to fx16254b3_urz_a granted by rolvana_admin;
grant fx16254b3_dostep to fx16254b3_urz_b granted by rolvana_admin;
grant fx16254b3_dostep to fx16254b3_urz_c granted by rolvana_admin;
grant fx16254b3_m_adm to fx16254b3_adm granted by rolvana_admin;
grant fx16254b3_m_przeglad to fx16254b3_adm granted by rolvana_admin;
grant fx16254b3_m_przeglad to fx16254b3_urz_a granted by rolvana_admin;
grant fx16254b3_m_przeglad to fx16254b3_urz_b granted by rolvana_admin;
grant fx16254b3_m_przeglad to fx16254b3_urz_c granted by rolvana_admin;
grant fx16254b3_m_slowniki to fx16254b3_adm granted by rolvana_admin;
grant fx16254b3_m_wydruk to fx16254b3_adm granted by rolvana_admin;
grant fx16254b3_m_wydruk to fx16254b3_urz_a granted by rolvana_admin;
grant fx16254b3_m_wydruk to fx16254b3_urz_b granted by rolvana_admin;
grant fx16254b3_m_wydruk to fx16254b3_urz_c granted by rolvana_admin;
grant fx16254b3_m_zmiana to fx16254b3_adm granted by rolvana_admin;
grant fx16254b3_m_zmiana to fx16254b3_urz_a granted by rolvana_admin;
grant fx16254b3_m_zmiana to fx16254b3_urz_b granted by rolvana_admin;
grant fx16254b3_m_zmiana to fx16254b3_urz_c granted by rolvana_admin;
-- oid 19058 fx16254b3_adm
-- oid 18202 fx16254b3_dostep
-- oid 18203 fx16254b3_m_adm
-- oid 18204 fx16254b3_m_przeglad
-- oid 18205 fx16254b3_m_slowniki
-- oid 18206 fx16254b3_m_wydruk
-- oid 18207 fx16254b3_m_zmiana
-- oid 19059 fx16254b3_urz_a
-- oid 19060 fx16254b3_urz_b
-- oid 19061 fx16254b3_urz_c
