# A script that does not compile: its interpreter says why and ends with code 1.
def choisir(:
