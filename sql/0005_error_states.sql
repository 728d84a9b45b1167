-- The SQLSTATEs of the register's own errors, each declared here once (the
-- program's side: platform/db/SqlStates.h). They are of class R, which the
-- server never uses, so a handler meets them only where they are raised:
--   raise exception ... using errcode = public.row_changed_state();
-- A handler needs a literal (exception when sqlstate 'RZ100'): a test holds
-- every literal of sql/ to these functions.

-- A save refused because another clerk changed or removed the row since it
-- was read: final, never one the program runs again (as it would 40001).
create or replace function public.row_changed_state() returns text
  language sql immutable parallel safe
  return 'RV001';

-- A save in a change that is no longer open (ended or abandoned meanwhile).
create or replace function public.change_not_open_state() returns text
  language sql immutable parallel safe
  return 'RZ001';

-- Raised only to undo a block's work (the locks it took) and caught by that
-- block at once: it never leaves the function that raises it.
create or replace function public.block_undone_state() returns text
  language sql immutable parallel safe
  return 'RZ100';
