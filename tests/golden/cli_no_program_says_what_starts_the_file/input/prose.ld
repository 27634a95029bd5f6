
  Mixing station ladder, 2019 retrofit ÿ (see the binder on the shelf beside the panel)
RUNG
