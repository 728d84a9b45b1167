-- What the fee rules may write, whoever writes it: a parcel's general
-- discount of 0 to 100 per cent (above 100 it would turn every computed fee
-- of its holders negative), and no holder's annual fee below zero.
alter table M_DZIALKA
  add constraint m_dzialka_znizka_generalna check (znizka_generalna between 0 and 100);
alter table M_PODMIOT
  add constraint m_podmiot_oplata check (oplata >= 0);
