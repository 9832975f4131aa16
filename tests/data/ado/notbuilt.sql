-- a script without a builds line is left alone
create table x (a Long);
