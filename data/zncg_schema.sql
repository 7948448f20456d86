-- Tables of the "zncg.db" shipped beside the program. Nothing in the
-- program creates them.

-- Stored keyframe effects. No uniqueness on id: presets register with an
-- empty id.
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
