delete from DOCUMENT where DELETED_FLAG = 1; -- Müller
/* drop */ DROP TABLE X
