-- Tables of the "zncg.db" shipped beside the program. Nothing in the
-- program creates them.

-- Stored keyframe effects. Every row has an id (the engine stores none
-- without one); its uniqueness is left to the ids the editor makes.
CREATE TABLE effect (
  id      TEXT,
  name    TEXT,
  content BLOB
);

-- Data sources of the editor; uid is the key that REPLACE relies on.
CREATE TABLE XData (
  uid       TEXT NOT NULL UNIQUE,
  Name      TEXT,
  Url       TEXT,
  weiboName TEXT,
  dataType  INTEGER
);
