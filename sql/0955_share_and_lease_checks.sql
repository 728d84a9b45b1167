-- What a share and a lease row may hold, whoever writes them. A share with a
-- denominator needs a numerator: 0/n is no part at all, and read as the
-- whole (as 0/0 is) it would double the fee. A lease has an area, a number
-- of periods and a rent above zero when it has them: a negative area stored
-- a negative rent.
alter table M_PODMIOT
  add constraint m_podmiot_licznik check (coalesce(ul, 0) > 0 or coalesce(um, 0) = 0);
alter table M_DZIERZAWA
  add constraint m_dzierzawa_powierzchnia check (powierzchnia > 0),
  add constraint m_dzierzawa_okres check (okres_dzierzawy > 0),
  add constraint m_dzierzawa_oplata check (oplata > 0);
