-- What a holder row may hold, whoever writes it: a discount of 0 to 100 per
-- cent, and a share that is no part below zero, has a denominator when it
-- has a numerator, and is not above the whole (0/0 means "the whole", as the
-- holder list reads it).
alter table M_PODMIOT
  add constraint m_podmiot_znizka check (znizka between 0 and 100),
  add constraint m_podmiot_udzial check (
    coalesce(ul, 0) >= 0 and coalesce(um, 0) >= 0
    and (coalesce(ul, 0) = 0 or (um > 0 and ul <= um)));
