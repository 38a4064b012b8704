zufall 5
wert EVQRBNAME "EV #Q"
wert ENDEZAHL 3
lampe 100 100
