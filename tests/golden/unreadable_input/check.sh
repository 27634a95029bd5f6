[ "$(ls -A)" = blink.ld ] || { echo 'only the blink.ld directory should be there'; exit 1; }
