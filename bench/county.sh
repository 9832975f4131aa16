# Sourced by the bench scripts that work on a county made by tools/mkcounty:
# `make_county` sets `county` to $DATA/county-$HOUSEHOLDS-$SEED, making it
# once when it is missing ($BUILD/tools/mkcounty must be built).
make_county() {
  county=$DATA/county-$HOUSEHOLDS-$SEED
  if [ ! -f "$county/林权.fpd" ]; then
    echo "== making the county of $HOUSEHOLDS households"
    mkdir -p "$DATA"
    "$BUILD/tools/mkcounty" "$county" --households "$HOUSEHOLDS" --seed "$SEED" 2>/dev/null
  fi
}
