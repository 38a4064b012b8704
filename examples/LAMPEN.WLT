# A field of lamps with a few vehicles of each kind among them.
zufall 2
lampe 250 200
lampe 250 500
lampe 250 800
lampe 750 200
lampe 750 500
lampe 750 800
lampe 1250 200
lampe 1250 500
lampe 1250 800
lampe 1750 200
lampe 1750 500
lampe 1750 800
quorb FEIGLING 150 350 0 20000
quorb ANGREIF 350 500 40 20000
quorb LIEBE 550 650 80 20000
quorb FEIGLING 750 350 120 20000
quorb ANGREIF 950 500 160 20000
quorb LIEBE 1150 650 200 20000
quorb FEIGLING 1350 350 240 20000
quorb ANGREIF 1550 500 280 20000
quorb LIEBE 1750 650 320 20000
