# One lamp, and Braitenberg's three vehicles around it: FEIGLING (2a) turns away from the light,
# ANGREIF (2b) runs into it, LIEBE (3a) turns to it and comes to rest beside it.
zufall 1
lampe 1000 500
quorb FEIGLING 800 420 0 20000
quorb ANGREIF 800 580 0 20000
quorb LIEBE 1250 500 200 20000
