grenzen 0 0 1500 800
zufall 42
wert ENERGIEVERLOREN 2
lampe 1000 500
lampe 100 100 90 180   # oben links
quorb AMEISE 700 400 0 20000
quorb AMEISE 710 400
taste 3 65
byte ZAHL 20 7
port 888 10 1
