# The two programs in a world of their own, with keys: 1 sets the latch and 2 clears it; the
# key code shows them in binary. On the program screen (F7) your own keys go to the program.
quorb SPEICHER 10 10
quorb TASTCODE 20 10
taste 5 49
taste 30 50
